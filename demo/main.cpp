// pinwork-demo: one window whose two toggle buttons drive GPIO 20 and 21; the rising
// edge of each pin comes back through the interrupt service and prints a line.

#include <cstdio>
#include <cstdlib>

#include "form1.hpp"

int main(int argc, char* argv[]) {
  // Checked up front: without a display the toolkit would abort the process itself.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "pinwork-demo: cannot open display %s\n",
                 display && *display ? display : "(DISPLAY is not set)");
    return 1;
  }
  auto application = Gtk::Application::create("org.pinwork.demo", Gio::APPLICATION_NON_UNIQUE);
  std::unique_ptr<TForm1> form;
  try {
    form = TForm1::create();
  } catch (const Glib::Error& error) {
    std::fprintf(stderr, "pinwork-demo: cannot build the window: %s\n", error.what().c_str());
    return 1;
  }
  const int status = application->run(*form);
  // The window goes, and FormDestroy releases the interrupts, before the library's exit
  // handler unmaps the registers, so the release still clears the edge detection.
  form.reset();
  return status;
}
