#include "browser/widget_placement.h"

#include <algorithm>

namespace comp {

namespace {

// The window base lays out its controls from the container's size-allocate handler, and GTK drops a resize queued
// while the container is being allocated: a maximized window would keep its browser at the old size. So the child
// gets its place at once, exactly as the fixed container would give it.
void AllocateNow(GtkWidget* container, GtkWidget* child, const ui::Rect& rect) {
  if (!gtk_widget_get_realized(container) || !gtk_widget_get_visible(child)) return;
  GtkAllocation box;
  gtk_widget_get_allocation(container, &box);
  GtkAllocation want{rect.left, rect.top, std::max(1, rect.width()), std::max(1, rect.height())};
  if (!gtk_widget_get_has_window(container)) {
    want.x += box.x;
    want.y += box.y;
  }
  GtkAllocation now;
  gtk_widget_get_allocation(child, &now);
  if (now.x == want.x && now.y == want.y && now.width == want.width && now.height == want.height) return;
  GtkRequisition minimum;
  gtk_widget_get_preferred_size(child, &minimum, nullptr);
  gtk_widget_size_allocate(child, &want);
}

}  // namespace

void PlaceWidget(GtkWidget* container, GtkWidget* child, const ui::Rect& rect) {
  if (!container || !child) return;
  GtkWidget* parent = gtk_widget_get_parent(child);
  if (parent && parent != container) {
    g_object_ref(child);
    gtk_container_remove(GTK_CONTAINER(parent), child);
    parent = nullptr;
    gtk_widget_set_size_request(child, std::max(0, rect.width()), std::max(0, rect.height()));
    if (GTK_IS_FIXED(container)) {
      gtk_fixed_put(GTK_FIXED(container), child, rect.left, rect.top);
    } else if (GTK_IS_LAYOUT(container)) {
      gtk_layout_put(GTK_LAYOUT(container), child, rect.left, rect.top);
    } else {
      gtk_container_add(GTK_CONTAINER(container), child);
    }
    g_object_unref(child);
    return;
  }
  gtk_widget_set_size_request(child, std::max(0, rect.width()), std::max(0, rect.height()));
  if (GTK_IS_FIXED(container)) {
    if (parent) gtk_fixed_move(GTK_FIXED(container), child, rect.left, rect.top);
    else gtk_fixed_put(GTK_FIXED(container), child, rect.left, rect.top);
    AllocateNow(container, child, rect);
  } else if (GTK_IS_LAYOUT(container)) {
    if (parent) gtk_layout_move(GTK_LAYOUT(container), child, rect.left, rect.top);
    else gtk_layout_put(GTK_LAYOUT(container), child, rect.left, rect.top);
  } else if (!parent) {
    gtk_container_add(GTK_CONTAINER(container), child);
  }
}

}  // namespace comp
