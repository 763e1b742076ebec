// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: starting main windows in a folder of their own and recording their boxes.
#pragma once

// Starting main windows in a test: each window's program file lies in the given folder, so
// its Chat.ini does too, and RoleSettings start from their built-in values.

#include "chatwindow/ParlaneU.h"
#include "widgets/MessageBoxes.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Creates the window as the program entry does: created, then its kind applied.
std::unique_ptr<TFoChat> startChatWindow(ProgramKind kind, const QString &folder,
                                         const QString &programName = QStringLiteral("Fendrake"));

// Records every box the program shows while it lives; the boxes answer themselves.
class BoxRecorder
{
public:
    BoxRecorder();
    ~BoxRecorder();
    QStringList texts() const;
    QList<QPair<BoxKind, QString>> boxes;
};

// The rectangle as left, top, right, bottom with exclusive right and bottom edges.
struct Edges
{
    int left, top, right, bottom;
    bool operator==(const Edges &) const = default;
};
Edges edgesOf(const QRect &rect);
char *toString(const Edges &edges);

// A window started as the program entry starts it, from a folder of its own, with every box it
// shows recorded; the window goes first, then the recorder, then the folder.
struct StartedWindow
{
    StartedWindow(ProgramKind kind, const QString &programName);
    QTemporaryDir folder;
    BoxRecorder boxes;
    std::unique_ptr<TFoChat> window;
};
