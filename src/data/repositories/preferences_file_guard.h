#pragma once

#include <QString>

namespace veltrane::preferences_file_guard {

// The preferences file holds full URLs (query-string tokens included) and results: it is the
// user's alone, and a file that cannot be read is never written over.

// Creates the file's folder with mode 0700 (tightening it when it is looser) and the file
// itself, empty, with mode 0600 when it is missing, so that every later save keeps that mode.
void preparePrivateFile(const QString& file);

// Raises PlainException, having moved the file aside as "<file>.unreadable-<date-time>", when
// it is not text a preferences file can hold (binary bytes, broken UTF-8, not INI): a save
// would rewrite it mangled. The next use then starts a new file.
void setAsideIfUnreadable(const QString& file, bool formatError);

// Raises PlainException at once when the lock path is taken by a folder, which no wait
// would ever free.
void requireLockablePath(const QString& lockPath, const QString& file);

} // namespace veltrane::preferences_file_guard
