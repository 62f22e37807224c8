#pragma once

#include <QString>

namespace Vorn {
namespace Utils {

// "<application>/<version> (<OS pretty name>; <CPU architecture>; Qt <run-time Qt version>)".
// Blanks in the application name become '-' so that it stays one product token; without an
// application version the "/<version>" part is left out.
QString userAgent();

} // namespace Utils
} // namespace Vorn
