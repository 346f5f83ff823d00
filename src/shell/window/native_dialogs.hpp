#pragma once
// The window's own dialogs for the page: save and open (GtkFileChooserNative), confirm
// and alert (GtkMessageDialog). Each runs without a nested loop and answers once
// through `done`, on the main thread.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "util/json.hpp"

namespace pt {

using DialogDone = std::function<void(Result<Json>)>;

// Answers the chosen path, or null when cancelled.
void show_save_dialog(GtkWindow* parent, const std::optional<std::string>& title,
                      const std::optional<std::string>& default_path, DialogDone done);
// Answers a path (an array of paths with `multiple`), or null when cancelled.
void show_open_dialog(GtkWindow* parent, const std::optional<std::string>& title, bool directory,
                      bool multiple, DialogDone done);
// Answers true for OK, false otherwise.
void show_confirm_dialog(GtkWindow* parent, const std::optional<std::string>& title,
                         const std::string& message, DialogDone done);
// Answers null once closed.
void show_alert_dialog(GtkWindow* parent, const std::optional<std::string>& title,
                       const std::string& message, DialogDone done);

}  // namespace pt
