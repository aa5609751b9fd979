/*
 * Keeps the installed board in an atomic pointer, with a flag mirroring whether one is set, and
 * forwards the library's register stores and loads to it; with no board installed the forwards do
 * nothing.
 */
#include "base/board_backend.hpp"

#include <atomic>

#include "base/regs.hpp"

namespace pinwork {

namespace base {

std::atomic<bool> g_board_installed{false};

}  // namespace base

namespace os {

namespace {

std::atomic<BoardBackend*> g_board{nullptr};

}  // namespace

void install_board(BoardBackend* board) {
  g_board.store(board);
  base::g_board_installed.store(board != nullptr);
}

// The acquire load pairs with the store in install_board, so a caller sees the board fully built.
BoardBackend* installed_board() { return g_board.load(std::memory_order_acquire); }

}  // namespace os

namespace base {

void board_register_store(volatile uint32_t* address, uint32_t value) {
  if (os::BoardBackend* board = os::installed_board()) board->register_stored(address, value);
}

void board_register_load(const volatile uint32_t* address) {
  if (os::BoardBackend* board = os::installed_board()) board->register_loading(address);
}

}  // namespace base

}  // namespace pinwork
