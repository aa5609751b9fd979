#pragma once

// The demo's one window. It is built from its stored description (form1.ui, compiled
// into the program as a resource); the class has no layout of its own.

#include <gtkmm.h>

#include <pinwork/pinwork.hpp>

class TForm1 : public Gtk::Window {
 public:
  // Builds Form1 from the stored description; throws Glib::Error when it is missing or broken.
  static std::unique_ptr<TForm1> create();

  TForm1(BaseObjectType* window, const Glib::RefPtr<Gtk::Builder>& builder);
  ~TForm1() override;

  Gtk::ToggleButton* ToggleBox1 = nullptr;
  Gtk::ToggleButton* ToggleBox2 = nullptr;
  // The interrupt records of GPIO 20 (ToggleBox1) and GPIO 21 (ToggleBox2). Releasing
  // joins their service threads, so they can live and die with the window.
  pinwork::isr_t isr1;
  pinwork::isr_t isr2;

 private:
  void FormCreate();
  void FormDestroy();
  void ToggleBox1Change();
  void ToggleBox2Change();
};

// The routine both interrupts run, on their service threads.
int32_t my_isr(int32_t gpio);
