// SPDX-License-Identifier: GPL-3.0-or-later
// The About box TAboutBox: program, version, author and the running ear animation.
#pragma once

#include "settings/ProgramKind.h"
#include "widgets/ModalForm.h"

#include <QImage>

class IntervalTimer;
class Panel;
class QLabel;
class QPushButton;

// The About box: program name, version, author, contact, a comment on the programs of the
// system for the running ProgramKind, and the ear of the activity strip with its waves
// running. OK (or Enter) and the close box close it; Esc does nothing.
class TAboutBox : public ModalForm
{
    Q_OBJECT
public:
    explicit TAboutBox(ProgramKind kind, QWidget *owner = nullptr);

    Panel *Panel1 = nullptr;
    QLabel *ProgramIcon = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *Comments = nullptr;
    QPushButton *OKButton = nullptr;
    QLabel *LaProg = nullptr;
    QLabel *LaVers = nullptr;
    QLabel *LaComm = nullptr;
    QLabel *Label1 = nullptr;
    IntervalTimer *Timer1 = nullptr;
    QLabel *Label2 = nullptr;

    void FormCreate();
    // Shows the next cell of the strip.
    void Timer1Timer();

    int frame() const { return FFrame; }
    QImage picture() const;

private:
    int FFrame = 0;
};

// The comment of the About box for a ProgramKind, lines separated by "\n".
QString aboutComment(ProgramKind kind);
