#pragma once

#include <QStringList>

namespace lumetra::app {

// The text encodings a file can be read in, as iconv names them, the ones survey files most
// often come in first; only those this system's iconv can convert.
QStringList textEncodingChoices();

} // namespace lumetra::app
