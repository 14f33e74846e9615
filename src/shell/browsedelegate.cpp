/*
 * Paints one list cell at a time: background and text colours come from the cell's own roles, with
 * the palette as fallback. The text is indented from its aligned edge, an optional icon sits
 * before it, and every cell gets a one-pixel right border. iconCellWidth adds up the same
 * paddings, indent and icon side that paint uses, so a column sized with it holds an icon and its
 * text.
 */
#include "browsedelegate.h"

#include "browsemodel.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

// Room inside a cell: left of its content, right of it (where the border is), between an icon and
// the text.
constexpr int LeftPad = 1;
constexpr int RightPad = 2;
constexpr int IconGap = 3;

// Converts dialog units to pixels at a quarter of the font's average character width each,
// rounded. For example, 6 units at an average width of 7 give (42 + 2) / 4 = 11 pixels.
int indentPx(const QFontMetrics &fm, int indentDu)
{
    return (indentDu * fm.averageCharWidth() + 2) / 4;
}

// An icon is as high as the row allows, up to the style's small icons.
int iconSide(int rowHeight, int decorationHeight)
{
    // A 14-pixel row with 16-pixel small icons gives a 12-pixel icon. A row lower than 2 pixels
    // gives 0, never a negative side.
    return std::max(0, std::min(rowHeight - 2, decorationHeight));
}

} // namespace

// For example, no indent, a 12-pixel icon and text 40 pixels wide need 1 + 0 + 12 + 3 + 40 + 2 =
// 58 pixels.
int BrowseDelegate::iconCellWidth(const QFontMetrics &fm, int rowHeight, int indentDu, const QString &text)
{
    const int decoration = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return LeftPad + indentPx(fm, indentDu) + iconSide(rowHeight, decoration) + IconGap + fm.horizontalAdvance(text)
        + RightPad;
}

BrowseDelegate::BrowseDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void BrowseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    auto colourOf = [&](int role, QPalette::ColorRole fallback) {
        const QVariant v = index.data(role);
        return v.isValid() ? v.value<QColor>() : option.palette.color(group, fallback);
    };
    painter->save();
    const QRect r = option.rect;
    if (selected) {
        // A selected cell is always filled, with the model's selected background or else the
        // palette's highlight. An unselected cell is filled only when the model gives it a
        // background.
        painter->fillRect(r, colourOf(BrowseModel::SelectedBackgroundRole, QPalette::Highlight));
    } else {
        const QVariant bg = index.data(Qt::BackgroundRole);
        if (bg.isValid())
            painter->fillRect(r, bg.value<QColor>());
    }
    const QColor text = selected ? colourOf(BrowseModel::SelectedForegroundRole, QPalette::HighlightedText)
                                 : colourOf(Qt::ForegroundRole, QPalette::Text);

    const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    // Dialog units of the list's font, as the windows measure them.
    const int indent = indentPx(option.fontMetrics, index.data(BrowseModel::IndentRole).toInt());
    // A right-aligned value is indented from the right edge and a left-aligned one from the left;
    // a centred value gets no indent.
    QRect content = r.adjusted(LeftPad, 0, -RightPad, 0);
    if (align & Qt::AlignRight)
        content.adjust(0, 0, -indent, 0);
    else if (!(align & Qt::AlignHCenter))
        content.adjust(indent, 0, 0, 0);
    // Clipping keeps the icon and the text from spilling into the next column.
    painter->setClipRect(r);
    const QVariant deco = index.data(Qt::DecorationRole);
    if (deco.isValid()) {
        const QIcon icon = deco.value<QIcon>();
        const int side = iconSide(r.height(), option.decorationSize.height());
        const QRect iconRect(content.left(), r.top() + (r.height() - side) / 2, side, side);
        icon.paint(painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        // The icon sits at the content's left edge whatever the alignment, and the text starts
        // after it and the gap.
        content.setLeft(iconRect.right() + 1 + IconGap);
    }
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(content, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    // Every column has a right border.
    painter->setPen(option.palette.color(group, QPalette::Mid));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
