#pragma once

#include <QStringList>

namespace lumetra::app {

// The text encodings a file can be read in, as iconv names them, the ones survey files most
// often come in first; only those this system's iconv can convert.
QStringList textEncodingChoices();

// The choice among `choices` that is the encoding `name` under another spelling ("WINDOWS-1252"
// as a file declares it is "windows-1252"); empty when none is.
QString encodingChoiceFor(const QStringList& choices, const QString& name);

} // namespace lumetra::app
