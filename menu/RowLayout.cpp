/*
 * Places the children again every frame, so buttons that are added, hidden or shown need no call
 * to this class.
 */
#include "menu/RowLayout.h"

#include "platform/runtime/ui/RectTransform.h"

RT_REFLECT(RowLayout) {
    t.Field("cellSize", &RowLayout::cellSize);
    t.Field("spacing", &RowLayout::spacing);
}

void RowLayout::LateUpdate() {
    int column = 0;
    for (rt::Transform* child : transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        auto* rect = child->gameObject().GetComponent<rt::RectTransform>();
        if (!rect) continue;
        rect->anchorMin = rect->anchorMax = {0, 0.5f};
        rect->pivot = {0, 0.5f};
        rect->sizeDelta = cellSize;
        // With the default cell width of 60 and spacing of 6, columns 0, 1 and 2 start at x = 0,
        // 66 and 132.
        rect->anchoredPosition = {float(column) * (cellSize.x + spacing), 0};
        ++column;
    }
}
