// SPDX-License-Identifier: GPL-3.0-or-later
// The Lesson Transcripts window: the folder, its lessons, and a way to open or copy one.
#pragma once

#include "widgets/ModalForm.h"

#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QUrl;

// Shows where the server keeps its lesson transcripts and the kept lessons, newest first; Open
// hands the selected one to the desktop's text editor, Copy Path puts its path (the folder's
// when none is selected) on the clipboard. It is shown without blocking the main window: the
// server goes on relaying while it is open. Enter opens, Esc closes, and each showing reads the
// folder again.
class LessonTranscriptsDialog : public ModalForm
{
    Q_OBJECT
public:
    // Opens a file's URL in the program the desktop chooses; true when the desktop took it.
    using Opener = std::function<bool(const QUrl &url)>;

    explicit LessonTranscriptsDialog(QWidget *owner = nullptr);

    // The desktop's opener unless a test puts its own.
    void setOpener(Opener opener) { FOpener = std::move(opener); }
    // Reads the folder again, keeping the selected lesson when it is still there, and shows the
    // window in front with the focus in the list.
    void present();
    void setVisible(bool visible) override;

    QLabel *LaFolder = nullptr;
    QLabel *LaFolderPath = nullptr;
    QLabel *LaLessons = nullptr;
    QTreeWidget *LiLessons = nullptr;
    QLabel *LaStatus = nullptr;
    QPushButton *BuOpen = nullptr;
    QPushButton *BuCopy = nullptr;
    QPushButton *BuClose = nullptr;

    void refresh();
    void BuOpenClick();
    void BuCopyClick();

private:
    // The selected lesson's file; empty when none is selected.
    QString selectedPath() const;
    void updateButtons();

    QString FFolder;
    Opener FOpener;
};
