#pragma once

#include <QStringList>

// What the command line, and a second start's message to the running instance, carry: room-join
// links ("--zarn:") to act on, and call requests ("--callto:"), which are accepted and ignored.
class InstanceMessages
{
public:
    // A second start without arguments asks the running instance to show its window.
    static constexpr const char* ActivateMessage = "activate!";

    // What a second start sends to the running instance: "activate!" without arguments,
    // otherwise the arguments (never the program path) joined by single blanks.
    static QString instanceMessage(int argc, char** argv);
    // The arguments a restart after a crash runs with: the command line without its room-join
    // links and call requests, which must not act a second time unasked.
    static QStringList restartArguments(const QStringList& arguments);

    // Whether a message asks for the window, in any case.
    static bool isActivate(const QString& message);
    // The links of the first start's own arguments, compared case-sensitively, trimmed.
    static QStringList commandLineLinks(const QStringList& arguments);
    // The links of a message, each a segment from one "--" up to the next, its prefix in any
    // case, trimmed in the case it was sent.
    static QStringList messageLinks(const QString& message);
};
