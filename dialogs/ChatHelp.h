// SPDX-License-Identifier: GPL-3.0-or-later
// The Help dialog TDlgHelp: the text of ChatHelp.txt in a resizable window.
#pragma once

#include "widgets/ModalForm.h"

class Panel;
class QPlainTextEdit;
class QPushButton;

// The help window: shows the text file ChatHelp.txt, read at each creation from the first folder
// of helpFileFolders() that holds it. A file that cannot be opened is reported in the error box and
// the text box keeps its starting text "Memo1".
class TDlgHelp : public ModalForm
{
    Q_OBJECT
public:
    explicit TDlgHelp(QWidget *owner = nullptr);

    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    Panel *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    void FormCreate();
    void FormResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The lines of an ANSI text, its CR LF, CR and LF line ends alike, joined by "\n".
QString helpTextFromBytes(const QByteArray &bytes);
