#pragma once

#include <QString>

namespace Os {

// One argument of a desktop entry's Exec command line, quoted by the Desktop Entry rules: always
// in double quotes, with '"', '`', '$' and '\' escaped by a backslash and '%' doubled so that it
// is not taken for a field code. The result still needs the key file's string escaping
// (KeyFile::escape), which doubles the backslashes again.
QString quoteExecArgument(const QString& argument);

} // namespace Os
