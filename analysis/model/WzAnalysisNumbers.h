#pragma once
// Number texts of the results and the CSV file. They never depend on the user's locale (a file
// written on a German system must read the same), and a value that is not finite has no text.
#include <QString>

namespace WzAnalysisNumbers {

// Like printf "%.3f" in the C locale: 0.250, 5.000. Empty for NaN or infinity.
QString fixed3(double value);
// Like printf "%g" in the C locale: six significant digits, shortest form, exponent with at least
// two digits (1e+06, 1.5e-07). Empty for NaN or infinity.
QString general6(double value);

} // namespace WzAnalysisNumbers
