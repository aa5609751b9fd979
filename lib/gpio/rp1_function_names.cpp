/*
 * Gives the name of each alternate function a bank-0 pin of RP1 can take, from a constant table of
 * 28 rows (GPIOs 0 to 27) by 9 columns (functions a0 to a8). The lookup is a plain double index
 * and holds no state. An empty string in a cell means the pin has no function in that slot. The
 * same empty string comes back for any pin or slot outside the table, so a caller cannot tell the
 * two cases apart and must treat "" as no name. One peripheral signal can sit on several pins
 * under different slots, so a name alone does not identify a pin.
 */
#include "gpio/pin_chip.hpp"

namespace pinwork::gpio {

namespace {

// RP1's functions a0 to a8 of bank 0, the header's GPIOs 0 to 27. a5 is the plain GPIO
// (SYS_RIO), a6 the processor's own RIO, a7 the PIO block.
constexpr const char* kRp1Functions[28][9] = {
    {"SPI0_SIO3", "DPI_PCLK", "TXD1", "SDA0", "", "SYS_RIO00", "PROC_RIO00", "PIO0", "SPI2_CE0"},
    {"SPI0_SIO2", "DPI_DE", "RXD1", "SCL0", "", "SYS_RIO01", "PROC_RIO01", "PIO1", "SPI2_SIO1"},
    {"SPI0_CE3", "DPI_VSYNC", "CTS1", "SDA1", "IR_RX0", "SYS_RIO02", "PROC_RIO02", "PIO2",
     "SPI2_SIO0"},
    {"SPI0_CE2", "DPI_HSYNC", "RTS1", "SCL1", "IR_TX0", "SYS_RIO03", "PROC_RIO03", "PIO3",
     "SPI2_SCLK"},
    {"GPCLK0", "DPI_D0", "TXD2", "SDA2", "RI0", "SYS_RIO04", "PROC_RIO04", "PIO4", "SPI3_CE0"},
    {"GPCLK1", "DPI_D1", "RXD2", "SCL2", "DTR0", "SYS_RIO05", "PROC_RIO05", "PIO5", "SPI3_SIO1"},
    {"GPCLK2", "DPI_D2", "CTS2", "SDA3", "DCD0", "SYS_RIO06", "PROC_RIO06", "PIO6", "SPI3_SIO0"},
    {"SPI0_CE1", "DPI_D3", "RTS2", "SCL3", "DSR0", "SYS_RIO07", "PROC_RIO07", "PIO7", "SPI3_SCLK"},
    {"SPI0_CE0", "DPI_D4", "TXD3", "SDA0", "", "SYS_RIO08", "PROC_RIO08", "PIO8", "SPI4_CE0"},
    {"SPI0_MISO", "DPI_D5", "RXD3", "SCL0", "", "SYS_RIO09", "PROC_RIO09", "PIO9", "SPI4_SIO0"},
    {"SPI0_MOSI", "DPI_D6", "CTS3", "SDA1", "", "SYS_RIO010", "PROC_RIO010", "PIO10", "SPI4_SIO1"},
    {"SPI0_SCLK", "DPI_D7", "RTS3", "SCL1", "", "SYS_RIO011", "PROC_RIO011", "PIO11", "SPI4_SCLK"},
    {"PWM0_CHAN0", "DPI_D8", "TXD4", "SDA2", "AAUD_LEFT", "SYS_RIO012", "PROC_RIO012", "PIO12",
     "SPI5_CE0"},
    {"PWM0_CHAN1", "DPI_D9", "RXD4", "SCL2", "AAUD_RIGHT", "SYS_RIO013", "PROC_RIO013", "PIO13",
     "SPI5_SIO1"},
    {"PWM0_CHAN2", "DPI_D10", "CTS4", "SDA3", "TXD0", "SYS_RIO014", "PROC_RIO014", "PIO14",
     "SPI5_SIO0"},
    {"PWM0_CHAN3", "DPI_D11", "RTS4", "SCL3", "RXD0", "SYS_RIO015", "PROC_RIO015", "PIO15",
     "SPI5_SCLK"},
    {"SPI1_CE2", "DPI_D12", "DSI0_TE_EXT", "", "CTS0", "SYS_RIO016", "PROC_RIO016", "PIO16", ""},
    {"SPI1_CE1", "DPI_D13", "DSI1_TE_EXT", "", "RTS0", "SYS_RIO017", "PROC_RIO017", "PIO17", ""},
    {"SPI1_CE0", "DPI_D14", "I2S0_SCLK", "PWM0_CHAN2", "I2S1_SCLK", "SYS_RIO018", "PROC_RIO018",
     "PIO18", "GPCLK1"},
    {"SPI1_MISO", "DPI_D15", "I2S0_WS", "PWM0_CHAN3", "I2S1_WS", "SYS_RIO019", "PROC_RIO019",
     "PIO19", ""},
    {"SPI1_MOSI", "DPI_D16", "I2S0_SDI0", "GPCLK0", "I2S1_SDI0", "SYS_RIO020", "PROC_RIO020",
     "PIO20", ""},
    {"SPI1_SCLK", "DPI_D17", "I2S0_SDO0", "GPCLK1", "I2S1_SDO0", "SYS_RIO021", "PROC_RIO021",
     "PIO21", ""},
    {"SD0_CLK", "DPI_D18", "I2S0_SDI1", "SDA3", "I2S1_SDI1", "SYS_RIO022", "PROC_RIO022", "PIO22",
     ""},
    {"SD0_CMD", "DPI_D19", "I2S0_SDO1", "SCL3", "I2S1_SDO1", "SYS_RIO023", "PROC_RIO023", "PIO23",
     ""},
    {"SD0_DAT0", "DPI_D20", "I2S0_SDI2", "", "I2S1_SDI2", "SYS_RIO024", "PROC_RIO024", "PIO24",
     "SPI2_CE1"},
    {"SD0_DAT1", "DPI_D21", "I2S0_SDO2", "MIC_CLK", "I2S1_SDO2", "SYS_RIO025", "PROC_RIO025",
     "PIO25", "SPI3_CE1"},
    {"SD0_DAT2", "DPI_D22", "I2S0_SDI3", "MIC_DAT0", "I2S1_SDI3", "SYS_RIO026", "PROC_RIO026",
     "PIO26", "SPI5_CE1"},
    {"SD0_DAT3", "DPI_D23", "I2S0_SDO3", "MIC_DAT1", "I2S1_SDO3", "SYS_RIO027", "PROC_RIO027",
     "PIO27", "SPI1_CE1"},
};

}  // namespace

// alt is unsigned, so only its upper bound needs checking, while gpio is checked on both sides
// before it indexes the table.
const char* rp1_alt_name(int32_t gpio, uint8_t alt) {
  // The sheet of the other banks' functions is not public; they serve on-board parts.
  if (gpio < 0 || gpio >= 28 || alt > 8) return "";
  // For example, (12, 0) gives "PWM0_CHAN0", and both (14, 0) and (18, 3) give "PWM0_CHAN2".
  return kRp1Functions[gpio][alt];
}

}  // namespace pinwork::gpio
