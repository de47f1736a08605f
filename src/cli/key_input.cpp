/*
 * Reads the API key from standard input, choosing by isatty between a hidden prompt and reading a
 * pipe or file to its end. The prompt switches terminal echo off for one line and puts the saved
 * settings back afterwards, also when a signal interrupts it.
 */
#include "cli/key_input.h"

#include "cli/console.h"

#include <csignal>
#include <iostream>
#include <iterator>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace veltrane::cli {

namespace {

// At file scope because the signal handler takes no argument through which it could receive the
// settings.
termios savedTerminal;

// Ctrl-C while the prompt waits must not leave the terminal without echo.
void restoreTerminalAndStop(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    // With the default action back, raising the signal again ends the process as that signal
    // normally would.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string readLineWithoutEcho() {
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        std::string line;
        std::getline(std::cin, line);
        return line;
    }
    termios silent = savedTerminal;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The handlers go in after the settings are saved and before echo goes off, so an interrupt
    // always finds something to restore.
    const auto previousInt = std::signal(SIGINT, restoreTerminalAndStop);
    const auto previousTerm = std::signal(SIGTERM, restoreTerminalAndStop);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);

    std::string line;
    std::getline(std::cin, line);

    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    // The Enter key was not echoed either.
    console::err(QStringLiteral("\n"));
    return line;
}

std::string readAll() {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

} // namespace

QString readApiKeyFromStandardInput() {
    if (isatty(STDIN_FILENO) != 1)
        return QString::fromStdString(readAll()).trimmed();
    console::err(QStringLiteral("Gemini API key (input is hidden): "));
    return QString::fromStdString(readLineWithoutEcho()).trimmed();
}

} // namespace veltrane::cli
