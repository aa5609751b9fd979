// SPDX-License-Identifier: GPL-2.0
/*
 * Edge sampler for the emulated boards (Pi Zero, 2 B, 3 B, 4 B).
 *
 * The emulated GPIO block latches GPSET/GPCLR stores into GPLEV but raises no
 * interrupt, so a sysfs "edge" never fires there. This module samples GPLEV about
 * every millisecond and, for each pin whose level changed, raises the pin's
 * interrupt when one is requested with a trigger matching the change. It is for the
 * emulator only: on a real chip it would double every edge.
 */
#include <linux/gpio.h>
#include <linux/gpio/driver.h>
#include <linux/hrtimer.h>
#include <linux/interrupt.h>
#include <linux/io.h>
#include <linux/irq.h>
#include <linux/irqdesc.h>
#include <linux/ktime.h>
#include <linux/module.h>
#include <linux/moduleparam.h>
#include <linux/platform_device.h>
#include <linux/string.h>
#include <linux/sysfs.h>

#define GPLEV0_OFFSET 0x34
#define PIN_COUNT 54
#define SAMPLE_PERIOD_NS (1000 * 1000)

static void __iomem *gplev;
static struct gpio_chip *chip;
static unsigned int pin_irq[PIN_COUNT];
static u64 last_levels;
static struct hrtimer sampler;
/* How many samples were taken: a test that changed a level waits until two more were, so
 * that the change is seen whatever the host's load does to the timer. */
static unsigned long samples;

/* A line's event is written by the interrupt's thread, which a loaded guest runs late: two
 * edges in a row then reach the reader out of order, or as one event. So a read of the
 * count returns only once every interrupt raised by the samples it counts was served. */
static int get_samples_served(char *buffer, const struct kernel_param *kp) {
  unsigned long taken = READ_ONCE(samples);
  unsigned int pin;

  smp_rmb(); /* pairs with the sampler's smp_wmb: its interrupts are seen as raised */
  for (pin = 0; pin < PIN_COUNT; pin++)
    if (pin_irq[pin]) synchronize_irq(pin_irq[pin]);
  return sysfs_emit(buffer, "%lu\n", taken);
}

static const struct kernel_param_ops samples_ops = {.get = get_samples_served};
module_param_cb(samples, &samples_ops, &samples, 0444);
MODULE_PARM_DESC(samples, "Samples of the levels taken so far, their interrupts served");

static u64 read_levels(void) { return readl(gplev) | ((u64)readl(gplev + 4) << 32); }

static void raise_if_requested(unsigned int pin, bool rising) {
  struct irq_data *data;
  u32 trigger;

  if (!pin_irq[pin] || !gpiochip_line_is_irq(chip, pin)) return;
  data = irq_get_irq_data(pin_irq[pin]);
  if (!data || irqd_irq_disabled(data)) return;
  trigger = irqd_get_trigger_type(data);
  if (trigger & (rising ? IRQ_TYPE_EDGE_RISING : IRQ_TYPE_EDGE_FALLING))
    generic_handle_irq_safe(pin_irq[pin]);
}

static enum hrtimer_restart sample(struct hrtimer *timer) {
  u64 levels = read_levels();
  u64 changed = levels ^ last_levels;
  unsigned int pin;

  last_levels = levels;
  for (pin = 0; changed && pin < PIN_COUNT; pin++, changed >>= 1)
    if (changed & 1) raise_if_requested(pin, (levels >> pin) & 1);
  smp_wmb();
  WRITE_ONCE(samples, samples + 1);
  hrtimer_forward_now(timer, ns_to_ktime(SAMPLE_PERIOD_NS));
  return HRTIMER_RESTART;
}

/* The SoC's pin controller: BCM2835, 2836 and 2837 share a label, the BCM2711 has its own. */
static int is_pin_controller(struct gpio_chip *candidate, void *data) {
  return candidate->label && (!strcmp(candidate->label, "pinctrl-bcm2835") ||
                              !strcmp(candidate->label, "pinctrl-bcm2711"));
}

static int __init edge_sampler_init(void) {
  struct resource *block;
  unsigned int pin;
  int irq;

  chip = gpiochip_find(NULL, is_pin_controller);
  if (!chip || !chip->parent) return -ENODEV;
  /* The GPIO block's address is the pin controller's own, whatever the SoC. */
  block = platform_get_resource(to_platform_device(chip->parent), IORESOURCE_MEM, 0);
  if (!block) return -ENODEV;
  /* Mapping the interrupts may allocate: done here, not in the sampler. */
  for (pin = 0; pin < PIN_COUNT && pin < chip->ngpio; pin++) {
    irq = gpio_to_irq(chip->base + pin);
    pin_irq[pin] = irq > 0 ? irq : 0;
  }
  gplev = ioremap(block->start + GPLEV0_OFFSET, 8);
  if (!gplev) return -ENOMEM;
  last_levels = read_levels();
  hrtimer_init(&sampler, CLOCK_MONOTONIC, HRTIMER_MODE_REL_HARD);
  sampler.function = sample;
  hrtimer_start(&sampler, ns_to_ktime(SAMPLE_PERIOD_NS), HRTIMER_MODE_REL_HARD);
  return 0;
}

static void __exit edge_sampler_exit(void) {
  hrtimer_cancel(&sampler);
  iounmap(gplev);
}

module_init(edge_sampler_init);
module_exit(edge_sampler_exit);
MODULE_DESCRIPTION("Raises GPIO edge interrupts from sampled levels on an emulated Raspberry Pi");
MODULE_LICENSE("GPL");
