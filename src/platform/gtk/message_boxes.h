#pragma once
// Every message box of the program runs through here, so that a termination
// signal can close them: a box waits for a person who may never come (a
// start-up message on a display nobody looks at), while a signal asks the
// program to end now.

typedef struct _GtkDialog GtkDialog;

namespace vqx::platform::gtk {

// Runs `dialog` modally until it is answered or a termination signal closes
// it. After such a signal it returns at once without showing the dialog.
void RunMessageDialog(GtkDialog* dialog);

// Closes every open message box and lets no new one show: the program ends.
void CloseMessageBoxesForTermination();

}  // namespace vqx::platform::gtk
