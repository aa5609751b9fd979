// The SoC's GPIO chip as the kernel sees it: every line's name, holder and settings.
#include <algorithm>
#include <iostream>
#include <pinwork/pinwork.hpp>

#include "cli.hpp"
#include "command.hpp"

namespace pinwork::cli {

namespace {

// Quotes mark a kernel-given name or holder, so that "unnamed" and "unused" cannot be taken for
// real names.
std::string quoted(const std::string& text) { return '"' + text + '"'; }

// An empty name shows as unnamed, without quotes.
std::string name_column(const gpio_line_t& line) {
  return line.name.empty() ? "unnamed" : quoted(line.name);
}

std::string consumer_column(const gpio_line_t& line) {
  return line.used ? quoted(line.consumer) : "unused";
}

// Columns as wide as their widest entry, so that the rows line up.
size_t widest(const gpio_chip_t& chip, std::string (*column)(const gpio_line_t&)) {
  size_t width = 0;
  for (const gpio_line_t& line : chip.lines) width = std::max(width, column(line).size());
  return width;
}

// Text already wider than the column gets no blanks and pushes the rest of the row rather than
// being cut.
std::string blanks(const std::string& text, size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string padded(const std::string& text, size_t width) { return text + blanks(text, width); }

void show_chip(const gpio_chip_t& chip) {
  std::cout << chip.name << " [" << chip.label << "] " << chip.lines.size() << " lines:\n";
  // Width of the highest offset, assuming offsets run 0 to size-1: 54 lines give "53", width 2; no
  // lines give "0", width 1.
  const size_t offset_width = std::to_string(chip.lines.empty() ? 0 : chip.lines.size() - 1).size();
  const size_t name_width = widest(chip, name_column);
  const size_t consumer_width = widest(chip, consumer_column);
  for (const gpio_line_t& line : chip.lines) {
    const std::string offset = std::to_string(line.offset);
    // Offsets are right-aligned; the other columns are left-aligned, with fixed widths that fit
    // the longest fixed words ("output" 6, "active-high" 11).
    std::cout << "  line " + blanks(offset, offset_width) + offset + ": " +
                     padded(name_column(line), name_width) + ' ' +
                     padded(consumer_column(line), consumer_width) + ' ' +
                     padded(line.output ? "output" : "input", 6) + ' ' +
                     padded(line.active_low ? "active-low" : "active-high", 11) + ' ' +
                     padded("edge=" + line.edge, 12) + ' ' + padded("bias=" + line.bias, 14) +
                     " debounce=" + std::to_string(line.debounce_us) + "us\n";
  }
}

}  // namespace

void add_lines_commands(CLI::App& app, Command& command) {
  auto* lines = app.add_subcommand(
      "lines",
      "The SoC's GPIO chip as the kernel sees it: name, label and line count, then per line "
      "its offset, name, holder, direction, active level, edge, bias and debounce period");
  on_run(lines, command, [] {
    gpio_chip_t chip;
    // If the chip cannot be read the command fails without printing a table.
    if (!gpio_chip_read(chip)) return kFailed;
    show_chip(chip);
    return kOk;
  });
}

}  // namespace pinwork::cli
