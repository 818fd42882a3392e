/*
 * Builds a GTK message dialog, runs it to its end and destroys it.
 */
#include "platform/message_box.h"

namespace platform {

void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, MessageBoxIcon icon) {
  GtkMessageType type = GTK_MESSAGE_OTHER;
  if (icon == MessageBoxIcon::kInfo) type = GTK_MESSAGE_INFO;
  if (icon == MessageBoxIcon::kWarning) type = GTK_MESSAGE_WARNING;
  if (icon == MessageBoxIcon::kError) type = GTK_MESSAGE_ERROR;
  // Passing the text through "%s" keeps a percent sign in it literal.
  GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (!owner) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // This runs a nested main loop, so timers and other handlers still fire while the box is open.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace platform
