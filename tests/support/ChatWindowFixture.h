#pragma once

// Starting main windows in a test: each window's program file lies in the given folder, so
// its Chat.ini does too, and RoleSettings start from their built-in values.

#include "chatwindow/ParlaneU.h"
#include "platform/MessageBoxes.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

// Creates the window as the program entry does: created, then its kind applied.
std::unique_ptr<TFoChat> startChatWindow(quint8 kind, const QString &folder,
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
