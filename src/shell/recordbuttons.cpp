/*
 * Builds the three record buttons, insert, change and delete in that fixed order, each calling
 * `run` with its request, and gives the same three actions to the list so that its keys and menu
 * run them too.
 */
#include "recordbuttons.h"

#include "browselist.h"
#include "images.h"

#include <QPushButton>

RecordButtons::Buttons RecordButtons::standard()
{
    return {{
        {QStringLiteral("insert"), QStringLiteral("&Vlož"), QStringLiteral("Přidání záznamu")},
        {QStringLiteral("change"), QStringLiteral("&Edituj"), QStringLiteral("Změna záznamu")},
        {QStringLiteral("delete"), QStringLiteral("&Smaž"), QStringLiteral("Smazání záznamu")},
    }};
}

RecordButtons::RecordButtons(BrowseList *list, QWidget *parent, const std::function<void(Request)> &run,
                             const Buttons &buttons)
{
    const Request requests[3] = {Request::Insert, Request::Change, Request::Delete};
    const Images::Icon icons[3] = {Images::New, Images::Edit, Images::Delete};
    std::array<std::function<void()>, 3> actions;
    for (size_t i = 0; i < 3; ++i) {
        // Each lambda copies `run` and its own request, so it outlives the constructor's
        // arguments.
        actions[i] = [run, request = requests[i]] { run(request); };
        auto *b = new QPushButton(Images::icon(icons[i]), buttons[i].text, parent);
        b->setObjectName(buttons[i].name);
        if (!buttons[i].toolTip.isEmpty())
            b->setToolTip(buttons[i].toolTip);
        QObject::connect(b, &QPushButton::clicked, parent, actions[i]);
        m_buttons[i] = b;
    }
    // The list's other actions are kept; only its three record actions are replaced.
    BrowseList::Actions listActions = list->actions();
    listActions.insert = actions[0];
    listActions.change = actions[1];
    listActions.remove = actions[2];
    list->setActions(listActions);
}
