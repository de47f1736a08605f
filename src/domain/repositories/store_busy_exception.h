#pragma once

#include <tessivo/exceptions.h>

namespace veltrane {

// Another process kept the store busy longer than the change would wait: unlike a full disk
// or a damaged file, trying again a little later may well work.
class StoreBusyException : public tessivo::PlainException {
public:
    using tessivo::PlainException::PlainException;
};

} // namespace veltrane
