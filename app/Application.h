#pragma once

#include <QString>

#include <memory>

namespace orvane {

// Puts the program together for one run: where it and the notes live, the single
// running copy, the notes and their session, the main window, and what reaches the
// program from outside (later starts, the desktop's bus, requests to end). The main
// window is the form and its handlers; it is handed what it shows.
class Application
{
public:
    // language: the one the program's texts were translated into.
    explicit Application(QString language);
    ~Application();

    // The whole run, from the start-up to the end of the shutdown save; its exit status.
    // Afterwards everything is on the disk and the program's own threads have ended.
    int run();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    QString m_language;
};

} // namespace orvane
