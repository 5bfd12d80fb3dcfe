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

    // A signal asked the application to end: every window stops its work, removes what it
    // staged and closes without asking; the application then ends.
    void stopEverything(int signalNumber);
    // The signal that ended the application, or 0.
    int stoppedBySignal() const { return stopSignal; }

    const std::filesystem::path& sample() const { return sampleFile; }

private:
    std::filesystem::path sampleFile;
    int stopSignal = 0;
};

// "Field survey.sav" beside the program: ../share/lumetra/ from its folder, as in the build tree
// and after installation.
std::filesystem::path defaultSampleFile();

} // namespace lumetra::app
