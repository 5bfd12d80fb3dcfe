#pragma once

#include <QObject>
#include <QStringList>
#include <filesystem>

namespace lumetra::app {

class Lumetra;

// The application: makes windows (each with its own state) and knows where the sample lives.
// The application ends when its last window closes.
class LumetraApp : public QObject {
    Q_OBJECT
public:
    explicit LumetraApp(std::filesystem::path sampleFile, QObject* parent = nullptr);

    Lumetra* newWindow();

    const std::filesystem::path& sample() const { return sampleFile; }

private:
    std::filesystem::path sampleFile;
};

// "Field survey.sav" beside the program: ../share/lumetra/ from its folder, as in the build tree
// and after installation.
std::filesystem::path defaultSampleFile();

} // namespace lumetra::app
