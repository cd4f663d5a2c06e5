/*
 * Holds one replaceable callback that get() runs anew on each call, giving null while none is set.
 */
#include "common/widgets/toplevelwindow.h"

#include <utility>

namespace {

// Built on first use, whatever the static initialization order.
std::function<QWidget *()> &provider()
{
    static std::function<QWidget *()> sProvider;
    return sProvider;
}

} // namespace

QWidget *TopLevelWindow::get()
{
    const std::function<QWidget *()> &current = provider();
    return current ? current() : nullptr;
}

void TopLevelWindow::setProvider(std::function<QWidget *()> newProvider)
{
    provider() = std::move(newProvider);
}
