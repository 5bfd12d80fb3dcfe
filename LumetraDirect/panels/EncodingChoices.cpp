#include "LumetraDirect/panels/EncodingChoices.h"

#include <iconv.h>

namespace lumetra::app {

QStringList textEncodingChoices() {
    // Western and Central European Windows code pages and Latin-1 first, then the East Asian
    // multi-byte encodings, then the other code pages SPSS and Stata files are seen in.
    static const char* const candidates[] = {
        "UTF-8",
        "windows-1252",
        "ISO-8859-1",
        "windows-1251",
        "GBK",
        "GB18030",
        "Shift_JIS",
        "EUC-JP",
        "EUC-KR",
        "Big5",
        // Windows' own East Asian code pages, which files from Windows declare.
        "CP950",
        "CP936",
        "CP932",
        "CP949",
        "windows-1250",
        "ISO-8859-2",
        "ISO-8859-15",
        "windows-1253",
        "windows-1254",
        "windows-1255",
        "windows-1256",
        "windows-1257",
        "windows-1258",
        "KOI8-R",
        "KOI8-U",
        "ISO-8859-5",
        "ISO-8859-7",
        "ISO-8859-9",
        "CP850",
        "CP437",
        "CP866",
        "CP874",
        "TIS-620",
        "MACINTOSH",
        "UTF-16LE",
        "UTF-16BE",
    };
    QStringList available;
    for (const char* name : candidates) {
        const iconv_t converter = ::iconv_open("UTF-8", name);
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            ::iconv_close(converter);
            available.push_back(QString::fromLatin1(name));
        }
    }
    return available;
}

QString encodingChoiceFor(const QStringList& choices, const QString& name) {
    // "WINDOWS-1252", "windows1252" and "CP1252" are one encoding; so are "UTF8" and "utf-8".
    const auto key = [](QString text) {
        text = text.toUpper().remove('-').remove('_');
        if (text.startsWith("CP125")) {
            text.replace(0, 2, "WINDOWS");
        }
        return text;
    };
    const QString wanted = key(name);
    for (const QString& choice : choices) {
        if (key(choice) == wanted) {
            return choice;
        }
    }
    return {};
}

} // namespace lumetra::app
