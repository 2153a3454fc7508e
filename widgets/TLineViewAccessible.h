// SPDX-License-Identifier: MIT
#pragma once
// What assistive technology (a screen reader such as Orca) sees of a
// TLineView: a list with one item per row, also offered as a table of one
// column. The items are made when a reader asks for them and kept until the
// view's source is reset, so a view of ten million rows costs nothing until
// it is read. A change of the selection is announced for the row concerned.

#include <QtGlobal>

class QAccessibleEvent;
class TLineView;

namespace TLineViewAccessible {
// Registers the factory of the views' interfaces (once per program).
void install();
// The selection of the view changed; previousRow was its current row. The
// announcement goes to Qt's accessibility bridge while a reader listens, and
// to the hook when one is set.
void announceSelection(TLineView *view, qint64 previousRow);
// The view's source was reset: the rows a reader knew are gone.
void announceReset(TLineView *view);
// Receives every announcement as well (tests listen here: Qt sends nothing
// while no platform reader is active); null removes it. The hook belongs to
// the current context (WidgetsContext).
using AnnouncementHook = void (*)(QAccessibleEvent *event);
void setAnnouncementHook(AnnouncementHook hook);
} // namespace TLineViewAccessible
