#include "app/start_window.h"

#include <gtk/gtk.h>

#include "base/thread_manager.h"

namespace app {

// A plain window that stands in for the skinned start window; closing it ends the program.
void OpenStartWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_window_set_wmclass(GTK_WINDOW(window), "Game_start", "Quellvarn");
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_title(GTK_WINDOW(window), "Quellvarn");
  gtk_window_set_default_size(GTK_WINDOW(window), 1000, 600);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* label = gtk_label_new("Quellvarn");
  gtk_container_add(GTK_CONTAINER(window), label);
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     base::ThreadManager::PostQuit(base::kUiThreadId);
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace app
