// SPDX-License-Identifier: GPL-3.0-or-later
// How the platform's own controls show to assistive technology (screen readers).
#include "widgets/AccessibleControls.h"
#include "widgets/ColorPanel.h"
#include "widgets/PanelStatusBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpokenNotice.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>

namespace {
// A speed button is a toggle button to assistive technology, named by its hint; pressing it
// there is a click.
class SpeedButtonAccessible : public QAccessibleWidget
{
public:
    // Built only by accessibleControl for a SpeedButton. The role is Button, and state() adds
    // checkable, so assistive technology presents it as a toggle button.
    explicit SpeedButtonAccessible(SpeedButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {}

    QString text(QAccessible::Text kind) const override
    {
        // When the button has no accessible name of its own, its tool tip names it. Every other
        // kind of text passes through unchanged.
        const QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && own.isEmpty())
            return widget()->toolTip();
        return own;
    }

    QAccessible::State state() const override
    {
        // Both checked and pressed follow down(), so an up button reports neither and a down one
        // reports both. Checkable is set on every call, whatever the base state says.
        QAccessible::State shown = QAccessibleWidget::state();
        const bool down = static_cast<SpeedButton *>(widget())->down();
        shown.checkable = true;
        shown.checked = down;
        shown.pressed = down;
        return shown;
    }

    // Both actions end in the same click, so assistive technology may offer either one.
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == toggleAction())
            static_cast<SpeedButton *>(widget())->click();
    }
};

// A colour panel is a button to assistive technology, named by its caption; pressing it
// there is a click.
class ColorPanelAccessible : public QAccessibleWidget
{
public:
    explicit ColorPanelAccessible(ColorPanel *panel) : QAccessibleWidget(panel, QAccessible::Button)
    {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<ColorPanel *>(widget())->click();
    }
};

// One panel of a status bar: a label whose name is the panel's text.
class StatusPanelAccessible : public QAccessibleObject
{
public:
    // A panel is a plain QObject, not a widget, so this interface takes its parent, window,
    // geometry and visibility from the bar and the panel's index.
    StatusPanelAccessible(QObject *panel, PanelStatusBar *bar, int index)
        : QAccessibleObject(panel), FBar(bar), FIndex(index)
    {}

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(FBar);
    }
    // A panel is a leaf: it has no children, and indexOfChild answers -1 for any interface.
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QWindow *window() const override { return FBar->window()->windowHandle(); }

    QString text(QAccessible::Text kind) const override
    {
        // The panels' texts begin with a blank that only keeps them off the bevel.
        return kind == QAccessible::Name ? FBar->panelText(FIndex).trimmed() : QString();
    }

    QRect rect() const override
    {
        // panelRect is in the bar's coordinates, but assistive technology wants screen
        // coordinates. Only the top-left corner is mapped through the bar; the size is kept.
        const QRect panel = FBar->panelRect(FIndex);
        return QRect(FBar->mapToGlobal(panel.topLeft()), panel.size());
    }

    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QAccessible::State state() const override
    {
        // A default State has every flag clear. Only invisible is set, and it follows the bar's
        // visibility.
        QAccessible::State shown;
        shown.invisible = !FBar->isVisible();
        return shown;
    }

private:
    PanelStatusBar *FBar;
    int FIndex;
};

// The status bar, whose children are its panels.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(PanelStatusBar *bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar)
    {}

    // The count is always PanelCount, whatever the panels' texts are.
    int childCount() const override { return PanelStatusBar::PanelCount; }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= PanelStatusBar::PanelCount)
            return nullptr;
        // The query goes back through the installed factory, which builds a StatusPanelAccessible
        // for a panel object whose parent is the bar.
        return QAccessible::queryAccessibleInterface(bar()->panelObject(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int index = 0; index < PanelStatusBar::PanelCount; ++index) {
            // Children are matched by their underlying object. A null child matches nothing, so
            // the loop ends and -1 comes back.
            if (child && child->object() == bar()->panelObject(index))
                return index;
        }
        return -1;
    }

private:
    PanelStatusBar *bar() const { return static_cast<PanelStatusBar *>(widget()); }
};

// A window's spoken notice is a notification named by what it told last.
class SpokenNoticeAccessible : public QAccessibleWidget
{
public:
    explicit SpokenNoticeAccessible(SpokenNotice *notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {}

    QString text(QAccessible::Text kind) const override
    {
        // The name is whatever the notice told last; every other text stays empty.
        return kind == QAccessible::Name ? static_cast<SpokenNotice *>(widget())->told()
                                         : QString();
    }
};

// The class-name argument is ignored; the object's type decides. The four control types are tried
// first, and only then is the object taken as a panel of a status bar. Null leaves the object to
// Qt's other factories.
QAccessibleInterface *accessibleControl(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<SpeedButton *>(object))
        return new SpeedButtonAccessible(button);
    if (auto *panel = qobject_cast<ColorPanel *>(object))
        return new ColorPanelAccessible(panel);
    if (auto *bar = qobject_cast<PanelStatusBar *>(object))
        return new StatusBarAccessible(bar);
    if (auto *notice = qobject_cast<SpokenNotice *>(object))
        return new SpokenNoticeAccessible(notice);
    // A null object has no parent to look at, so the cast yields null and the search is skipped.
    if (auto *bar = qobject_cast<PanelStatusBar *>(object ? object->parent() : nullptr)) {
        // Only an object that is one of the bar's panels gets an interface; any other child of the
        // bar gets null.
        for (int index = 0; index < PanelStatusBar::PanelCount; ++index) {
            if (bar->panelObject(index) == object)
                return new StatusPanelAccessible(object, bar, index);
        }
    }
    return nullptr;
}
} // namespace

void installAccessibleControls()
{
    // A function-local static is initialised once, even when several threads call at the same
    // time. Every control's constructor may call this, but the factory is installed only once.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    Q_UNUSED(installed);
}
