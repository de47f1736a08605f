#pragma once
// (being written: see the API below; lands shortly)
