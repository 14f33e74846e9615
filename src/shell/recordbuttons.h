#pragma once

#include "request.h"

#include <QString>
#include <array>
#include <functional>

class BrowseList;
class QPushButton;
class QWidget;

// The record buttons of a list: insert, change and delete, with the pictures "new", "edit" and
// "delete". Each runs the window's `run` with its request, and so do the list's keys (Insert,
// Ctrl+Enter and a double-click, Delete) and the items of its pop-up menu. The window places
// and sizes the buttons; they are children of `parent`. A copy names the same buttons.
class RecordButtons
{
public:
    struct Button {
        QString name;     // object name
        QString text;
        QString toolTip;  // none when empty
    };
    using Buttons = std::array<Button, 3>;
    // "&Vlož", "&Edituj" and "&Smaž" with "Přidání záznamu", "Změna záznamu" and "Smazání
    // záznamu", named insert, change and delete.
    static Buttons standard();

    RecordButtons() = default;
    RecordButtons(BrowseList *list, QWidget *parent, const std::function<void(Request)> &run,
                  const Buttons &buttons = standard());

    QPushButton *insert() const { return m_buttons[0]; }
    QPushButton *change() const { return m_buttons[1]; }
    QPushButton *remove() const { return m_buttons[2]; }
    const std::array<QPushButton *, 3> &all() const { return m_buttons; }

private:
    std::array<QPushButton *, 3> m_buttons{};
};
