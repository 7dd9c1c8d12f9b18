#pragma once

#include "foundation/principal.h"

#include <QStringList>
#include <QToolBar>

class QAction;

namespace talvora {

class MDIPrincipal;

// The main window's toolbar: one click to the most used windows, and the moves and the search over the
// rows of the active child window. It works on any child window that has a data control `datPrimaryRS`, and
// reads from its `cmdAdd` whether it is adding or editing; it keeps no state of its own.
class ToolbarPadrao : public QToolBar, public Principal::NavigationToolbar
{
    Q_OBJECT

public:
    explicit ToolbarPadrao(MDIPrincipal *main);

    // Every button by its key, left to right.
    static const QStringList &keys();
    // The five buttons that HabilitaNavegacao switches, in its order.
    static const QStringList &navigationKeys();

    QAction *button(const QString &key) const;

    // The click of any button: runs the command of its key.
    void ToolbarPadrao_ButtonClick(const QString &key);

    // Principal::NavigationToolbar
    void setNavigationEnabled(bool enabled) override;

private:
    void addButton(const QString &key, const QString &name, const QIcon &icon, const QString &toolTip);
    void navega(const QString &key);
    QWidget *activeChild() const;

    MDIPrincipal *m_main;
};

} // namespace talvora
