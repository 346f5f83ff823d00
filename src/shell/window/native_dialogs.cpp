/*
 * Builds each dialog, parks the caller's callback in a heap record, shows the dialog and returns
 * at once. The response signal later turns the user's choice into JSON, releases the record and
 * the dialog, and calls the callback last. Choosers and message dialogs follow the same path but
 * have separate handlers, because they are released differently and answer different values.
 */
#include "shell/window/native_dialogs.hpp"

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

// Created when a dialog is shown and deleted by its response handler, so that handler may run only
// once for a record.
struct Pending {
  DialogDone done;
  bool multiple = false;  // an open dialog that answers a list
  bool confirm = false;   // a message dialog that answers true or false
};

// Takes over a string allocated by GLib and frees it; null becomes an empty string.
std::string take_string(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Json answer(nullptr);
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (pending->multiple) {
      answer = Json::array();
      // The caller owns both the list and its strings: take_string frees each name, g_slist_free
      // only the nodes.
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next)
        answer.push_back(take_string(static_cast<gchar*>(n->data)));
      g_slist_free(names);
      // Accepting without any file name answers null, the same as cancelling, so the page never
      // gets an empty array.
      if (answer.empty()) answer = nullptr;
    } else {
      std::string name = take_string(gtk_file_chooser_get_filename(chooser));
      if (!name.empty()) answer = name;
    }
  }
  // The callback is moved out before its record is deleted and runs after the dialog is released,
  // so it can open another dialog without touching anything of this one.
  DialogDone done = std::move(pending->done);
  delete pending;
  g_object_unref(dialog);
  done(answer);
}

// Takes over the caller's reference to the chooser. It must last until the response, since no
// parent widget owns a native chooser; on_chooser_response drops it.
void run_chooser(GtkFileChooserNative* chooser, DialogDone done, bool multiple) {
  auto* pending = new Pending{std::move(done), multiple};
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  bool confirm = pending->confirm;
  DialogDone done = std::move(pending->done);
  delete pending;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (confirm) {
    // Cancel, Escape and closing the dialog arrive as other response codes, so they all count as
    // false.
    done(Json(response == GTK_RESPONSE_OK));
  } else {
    done(Json(nullptr));
  }
}

void run_message(GtkWindow* parent, const std::optional<std::string>& title,
                 const std::string& message, bool confirm, DialogDone done) {
  // The message goes through "%s" so that a percent sign in it, as in "100% full", is shown and
  // not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title ? title->c_str() : "Pellacor Tarnel");
  auto* pending = new Pending{std::move(done), false, confirm};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
  gtk_widget_show(dialog);
}

}  // namespace

void show_save_dialog(GtkWindow* parent, const std::optional<std::string>& title,
                      const std::optional<std::string>& default_path, DialogDone done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title ? title->c_str() : "Save", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  if (default_path && !default_path->empty()) {
    // The folder is set only if it exists, while the file name is suggested either way. For
    // "~/Reports/a.json" without a Reports folder, the chooser opens in its usual place and still
    // proposes a.json.
    std::string path = expand_tilde(*default_path);
    std::string folder = path_parent(path);
    if (!folder.empty() && path_exists(folder))
      gtk_file_chooser_set_current_folder(fc, folder.c_str());
    gtk_file_chooser_set_current_name(fc, path_file_name(path).c_str());
  }
  run_chooser(chooser, std::move(done), false);
}

void show_open_dialog(GtkWindow* parent, const std::optional<std::string>& title, bool directory,
                      bool multiple, DialogDone done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      title ? title->c_str() : "Open", parent,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open",
      "_Cancel");
  // The same flag goes to the chooser and to the pending record; the two must agree, because the
  // record decides whether one name or a list is read back.
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  run_chooser(chooser, std::move(done), multiple);
}

void show_confirm_dialog(GtkWindow* parent, const std::optional<std::string>& title,
                         const std::string& message, DialogDone done) {
  run_message(parent, title, message, true, std::move(done));
}

void show_alert_dialog(GtkWindow* parent, const std::optional<std::string>& title,
                       const std::string& message, DialogDone done) {
  run_message(parent, title, message, false, std::move(done));
}

}  // namespace pt
