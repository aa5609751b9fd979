/*
 * Builds the demo window from resources compiled into the program, with its stylesheet applied to
 * the whole screen, and ties its two toggle buttons to GPIO 20 and 21. The constructor connects
 * the buttons and then calls FormCreate, which prints the board information and arms a rising-edge
 * interrupt on each pin. Switching a button on raises its pin, and the interrupt's service thread
 * then runs my_isr. The destructor runs FormDestroy, which disables and releases both interrupts.
 */
#include "form1.hpp"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kDescription = "/org/pinwork/demo/form1.ui";
constexpr const char* kStyle = "/org/pinwork/demo/form1.css";
constexpr int kLeft = 287;
constexpr int kTop = 248;

// Text and line end go out in a single fwrite call.
void put_line(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

template <class Widget>
Widget* part(const Glib::RefPtr<Gtk::Builder>& builder, const char* name) {
  Widget* widget = nullptr;
  builder->get_widget(name, widget);
  return widget;
}

}  // namespace

// Holds its service thread for 1 ms on every edge.
int32_t my_isr(int32_t gpio) {
  put_line("my_isr fired for GPIO" + std::to_string(gpio) + " servicetime: 1ms");
  pinwork::wait_milliseconds(1);
  return 999;
}

std::unique_ptr<TForm1> TForm1::create() {
  auto style = Gtk::CssProvider::create();
  // The stylesheet is loaded and registered before the window is built, so the widgets are styled
  // from the start.
  style->load_from_resource(kStyle);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), style,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  auto builder = Gtk::Builder::create_from_resource(kDescription);
  TForm1* form = nullptr;
  // This call runs the TForm1 constructor, and the returned pointer takes ownership of the window.
  builder->get_widget_derived("Form1", form);
  return std::unique_ptr<TForm1>(form);
}

TForm1::TForm1(BaseObjectType* window, const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Window(window),
      ToggleBox1(part<Gtk::ToggleButton>(builder, "ToggleBox1")),
      ToggleBox2(part<Gtk::ToggleButton>(builder, "ToggleBox2")) {
  move(kLeft, kTop);
  ToggleBox1->signal_toggled().connect(sigc::mem_fun(*this, &TForm1::ToggleBox1Change));
  ToggleBox2->signal_toggled().connect(sigc::mem_fun(*this, &TForm1::ToggleBox2Change));
  FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormCreate() {
  using namespace pinwork;
  put_line("Show CPU-Info, RPI-HW-Info and Registers:");
  rpi_show_all();
  // The buttons drive the same pins, so the kernel is asked to make them outputs.
  isr1.gpio = 20;
  isr1.rising_edge = true;
  gpio_set_int(isr1, 20, my_isr, true, OUTPUT);
  gpio_int_enable(isr1);
  isr2.gpio = 21;
  isr2.rising_edge = true;
  gpio_set_int(isr2, 21, my_isr, true, OUTPUT);
  gpio_int_enable(isr2);
}

void TForm1::FormDestroy() {
  using namespace pinwork;
  // Each interrupt record is disabled before it is released.
  gpio_int_disable(isr1);
  gpio_int_release(isr1);
  gpio_int_disable(isr2);
  gpio_int_release(isr2);
}

// Switching the button on drives the pin high, which is the rising edge that fires my_isr.
void TForm1::ToggleBox1Change() { pinwork::gpio_write_pin(isr1.gpio, ToggleBox1->get_active()); }

void TForm1::ToggleBox2Change() { pinwork::gpio_write_pin(isr2.gpio, ToggleBox2->get_active()); }
