#include "platform/kiv-util/coroutine.h"

#include <QtGlobal>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define STRIX_COROUTINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRIX_COROUTINE_ASAN 1
#endif
#endif

#ifdef STRIX_COROUTINE_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Thrown out of yield() to unwind a coroutine that is never to run on.
struct CoroutineUnwind
{
};

thread_local Coroutine *t_current = nullptr;

std::size_t pageSize()
{
    static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

// A stack with a guard page below it.
struct Mapping
{
    void *base = nullptr;
    std::size_t size = 0;
};

// Stacks of ended coroutines, kept for the next ones: a fresh mapping costs
// system calls and page faults that a switch does not.
class StackPool
{
public:
    ~StackPool()
    {
        for (const Mapping &mapping : m_free)
            munmap(mapping.base, mapping.size);
    }

    Mapping acquire(std::size_t size)
    {
        for (std::size_t i = m_free.size(); i-- > 0;) {
            if (m_free[i].size == size) {
                const Mapping mapping = m_free[i];
                m_free.erase(m_free.begin() + std::ptrdiff_t(i));
                return mapping;
            }
        }
        void *base = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED)
            return {};
        // An overflow faults on the guard page instead of writing past the stack.
        mprotect(base, pageSize(), PROT_NONE);
        return {base, size};
    }

    void release(const Mapping &mapping)
    {
        if (!mapping.base)
            return;
        if (m_free.size() < MaxKept)
            m_free.push_back(mapping);
        else
            munmap(mapping.base, mapping.size);
    }

private:
    static constexpr std::size_t MaxKept = 32;
    std::vector<Mapping> m_free;
};

thread_local StackPool t_stacks;

} // namespace

#if defined(__x86_64__) && defined(__linux__)
#define STRIX_COROUTINE_ASM_SWITCH 1
// Saves the callee-saved registers and the floating-point control words on
// the current stack, stores its pointer in *save and continues on the stack
// at next, restoring what was saved there the same way. A fresh stack is
// laid out so that the switch "returns" into the trampoline, which passes
// the coroutine (left in r12) to coroutineEntry.
extern "C" void strix_coroutine_switch(void **save, void *next);
extern "C" void strix_coroutine_trampoline();
asm(R"(
    .text
    .p2align 4
    .type strix_coroutine_switch,@function
strix_coroutine_switch:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size strix_coroutine_switch,.-strix_coroutine_switch

    .p2align 4
    .type strix_coroutine_trampoline,@function
strix_coroutine_trampoline:
    .cfi_startproc
    .cfi_undefined rip
    movq %r12, %rdi
    call strix_coroutine_entry@PLT
    ud2
    .cfi_endproc
    .size strix_coroutine_trampoline,.-strix_coroutine_trampoline
)");
#endif

struct Coroutine::Context
{
#ifdef STRIX_COROUTINE_ASM_SWITCH
    void *self = nullptr;
    void *caller = nullptr;
#else
    ucontext_t self;
    ucontext_t caller;
#endif
    Mapping mapping;
    // Where the resumer's stack lies, for the sanitizer's switch notes.
    const void *callerBottom = nullptr;
    std::size_t callerSize = 0;

    char *stack() const { return static_cast<char *>(mapping.base) + pageSize(); }
    std::size_t stackSize() const { return mapping.size - pageSize(); }

    ~Context() { t_stacks.release(mapping); }
};

Coroutine::Coroutine(QObject *parent, std::size_t stackSize)
    : QObject(parent)
    , m_stackSize(stackSize)
{
}

Coroutine::~Coroutine()
{
    unwindStack();
}

Coroutine *Coroutine::currentCoroutine()
{
    return t_current;
}

void Coroutine::yield()
{
    Coroutine *self = t_current;
    if (!self) {
        qWarning("Coroutine::yield called outside a coroutine");
        return;
    }
    if (self->m_unwinding)
        throw CoroutineUnwind();
    if (self->m_wakePending) {
        self->m_wakePending = false;
        return;
    }
    self->m_status = Suspended;
    self->switchOut();
    if (self->m_unwinding)
        throw CoroutineUnwind();
}

void Coroutine::cont()
{
    switch (m_status) {
    case Finished:
        return;
    case Running:
        m_wakePending = true;
        return;
    case NotStarted:
        if (!start()) {
            m_status = Finished;
            if (m_autoDelete)
                delete this;
            return;
        }
        break;
    case Suspended:
        break;
    }
    resume();
    if (m_status != Finished)
        return;
    m_context.reset();
    const std::exception_ptr error = std::exchange(m_error, nullptr);
    if (m_autoDelete)
        delete this;
    if (error)
        std::rethrow_exception(error);
}

void Coroutine::setReceiver(QObject *receiver)
{
    QObject::disconnect(m_receiverConnection);
    m_receiver = receiver;
    if (receiver)
        m_receiverConnection = connect(receiver, &QObject::destroyed, this,
                                       &Coroutine::receiverDestroyed);
}

bool Coroutine::start()
{
    auto context = std::make_unique<Context>();
    const std::size_t page = pageSize();
    const std::size_t stack = (qMax<std::size_t>(m_stackSize, 4 * page) + page - 1) / page * page;
    context->mapping = t_stacks.acquire(stack + page);
    if (!context->mapping.base) {
        qWarning("Coroutine not started: no memory for its stack of %zu bytes", stack);
        return false;
    }
#ifdef STRIX_COROUTINE_ASAN
    // A stack abandoned by an earlier coroutine may have left poisoned
    // frames in the shadow memory.
    ASAN_UNPOISON_MEMORY_REGION(context->stack(), context->stackSize());
#endif
#ifdef STRIX_COROUTINE_ASM_SWITCH
    // What strix_coroutine_switch pops: control words, r15, r14, r13, r12
    // (the coroutine), rbx, rbp, then the address it returns to. The
    // trampoline starts with a 16-byte aligned stack, as after a call.
    auto *top = reinterpret_cast<std::uint64_t *>(
            (reinterpret_cast<std::uintptr_t>(context->stack() + context->stackSize())) & ~std::uintptr_t(15));
    std::uint64_t *sp = top - 10;
    sp[0] = 0x1F80 | (std::uint64_t(0x037F) << 32); // default MXCSR and x87 control word
    sp[1] = 0; // r15
    sp[2] = 0; // r14
    sp[3] = 0; // r13
    sp[4] = reinterpret_cast<std::uintptr_t>(this); // r12
    sp[5] = 0; // rbx
    sp[6] = 0; // rbp
    sp[7] = reinterpret_cast<std::uintptr_t>(&strix_coroutine_trampoline);
    sp[8] = 0;
    sp[9] = 0;
    context->self = sp;
#else
    if (getcontext(&context->self) != 0) {
        qWarning("Coroutine not started: its context could not be made");
        return false;
    }
    context->self.uc_stack.ss_sp = context->stack();
    context->self.uc_stack.ss_size = context->stackSize();
    context->self.uc_link = nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    makecontext(&context->self, reinterpret_cast<void (*)()>(&Coroutine::entry), 2,
                static_cast<unsigned int>(address >> 32), static_cast<unsigned int>(address));
#endif
    m_context = std::move(context);
    return true;
}

void Coroutine::resume()
{
    m_resumer = t_current;
    t_current = this;
    m_status = Running;
    switchIn();
    t_current = m_resumer;
    m_resumer = nullptr;
}

void Coroutine::entry(unsigned int high, unsigned int low)
{
    strix_coroutine_entry(
            reinterpret_cast<Coroutine *>((std::uintptr_t(high) << 32) | std::uintptr_t(low)));
}

void Coroutine::startBody()
{
    Context *context = m_context.get();
#ifdef STRIX_COROUTINE_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &context->callerBottom, &context->callerSize);
#endif
    body();
    m_status = Finished;
#ifdef STRIX_COROUTINE_ASAN
    // This stack is left for good: its fake frames can go.
    __sanitizer_start_switch_fiber(nullptr, context->callerBottom, context->callerSize);
#endif
#ifdef STRIX_COROUTINE_ASM_SWITCH
    strix_coroutine_switch(&context->self, context->caller);
#else
    setcontext(&context->caller);
#endif
}

extern "C" void strix_coroutine_entry(Coroutine *coroutine)
{
    coroutine->startBody();
}

void Coroutine::body()
{
    try {
        run();
    } catch (const CoroutineUnwind &) {
    } catch (...) {
        m_error = std::current_exception();
    }
}

void Coroutine::switchIn()
{
    Context *context = m_context.get();
#ifdef STRIX_COROUTINE_ASAN
    void *fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, context->stack(), context->stackSize());
#endif
#ifdef STRIX_COROUTINE_ASM_SWITCH
    strix_coroutine_switch(&context->caller, context->self);
#else
    swapcontext(&context->caller, &context->self);
#endif
#ifdef STRIX_COROUTINE_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
}

void Coroutine::switchOut()
{
    Context *context = m_context.get();
#ifdef STRIX_COROUTINE_ASAN
    void *fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, context->callerBottom, context->callerSize);
#endif
#ifdef STRIX_COROUTINE_ASM_SWITCH
    strix_coroutine_switch(&context->self, context->caller);
#else
    swapcontext(&context->self, &context->caller);
#endif
#ifdef STRIX_COROUTINE_ASAN
    // The next resumer may be another stack than the last one.
    __sanitizer_finish_switch_fiber(fakeStack, &context->callerBottom, &context->callerSize);
#endif
}

void Coroutine::unwindStack()
{
    // Its frames are in use right now: there is no stack to switch back to.
    if (m_status == Running)
        qFatal("Coroutine deleted while it runs");
    if (m_status == Suspended) {
        m_unwinding = true;
        resume();
    }
    m_status = Finished;
    m_context.reset();
    m_error = nullptr;
}

void Coroutine::receiverDestroyed()
{
    switch (m_status) {
    case Finished:
        return;
    case Running:
        // Destroyed from inside the coroutine: it stops at its next yield.
        qWarning("Coroutine: the object it runs for was destroyed; it ends at its next yield");
        m_unwinding = true;
        return;
    case NotStarted:
    case Suspended:
        qWarning("Coroutine not resumed: the object it runs for was destroyed while it waited");
        unwindStack();
        break;
    }
    if (m_autoDelete)
        delete this;
}

CoroutineCont::CoroutineCont(Coroutine *coroutine, QObject *parent)
    : QObject(parent)
    , m_coroutine(coroutine)
{
}

void CoroutineCont::cont()
{
    if (m_coroutine)
        m_coroutine->cont();
}
