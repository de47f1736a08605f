#pragma once

#include <QObject>

namespace veltrane::AsyncStatus {
Q_NAMESPACE

// Where an asynchronous value stands: its first load or a reload running, a value, or a failure.
enum class Status { Loading, Data, Error };
Q_ENUM_NS(Status)

} // namespace veltrane::AsyncStatus
