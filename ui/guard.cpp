#include "ui/guard.h"

#include "ui/crash_report.h"

// GCC has no __try/__except, so the guard is a small frame of its own that
// the system's exception dispatch knows as the handler of the guarded call:
// on x64 through the function's unwind data, on x86 as a record of the
// thread's handler chain. Exceptions that inner code handles itself never
// reach it. Its handler keeps the exception, unwinds to the guard frame and
// resumes there with a zero result; the report is shown afterwards, on a
// stack that is no longer in the middle of the dispatch.

namespace {

struct GuardState {
    int caught;
};

// Unwinding passes (unwinding, exit unwind, target unwind, collided unwind).
constexpr DWORD kUnwindFlags = 0x2 | 0x4 | 0x20 | 0x40;

}  // namespace

extern "C" {
LRESULT TmGuardCall(GuardedCall call, void* context, GuardState* state);
void TmGuardResume();
}

#if defined(__x86_64__)

// rsp+32 keeps the state pointer for the handler; the nop keeps the return
// address of the call out of the epilogue, which the unwinder would
// otherwise take it for.
asm(R"(
    .text
    .globl TmGuardCall
    .def TmGuardCall; .scl 2; .type 32; .endef
    .seh_proc TmGuardCall
TmGuardCall:
    .seh_handler TmGuardFrameHandler, @except
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    addq $40, %rsp
    retq
    .globl TmGuardResume
TmGuardResume:
    xorl %eax, %eax
    addq $40, %rsp
    retq
    .seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION TmGuardFrameHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                      DISPATCHER_CONTEXT* dispatch)
{
    if (record->ExceptionFlags & kUnwindFlags)
        return ExceptionContinueSearch;
    GuardState* state = *reinterpret_cast<GuardState**>(static_cast<char*>(frame) + 32);
    state->caught = 1;
    SaveException(record, context);
    // Unwinds the frames of the failed handler and continues at TmGuardResume
    // with the guard frame's stack and saved registers; does not return.
    RtlUnwindEx(frame, reinterpret_cast<void*>(&TmGuardResume), record, nullptr, dispatch->ContextRecord,
                dispatch->HistoryTable);
    return ExceptionContinueSearch;
}

#elif defined(__i386__)

struct GuardRecord {
    GuardRecord* next;
    void* handler;
    GuardState* state;
    void* stack;  // the record's own address, the stack pointer to resume with
    void* frame;  // the guard's frame pointer
};

extern "C" void TmGuardUnwindAndResume(GuardRecord* guard, EXCEPTION_RECORD* record);

// The record lives in TmGuardCall's frame and is linked at fs:0 around the
// call. Registers are saved in the frame itself, since RtlUnwind does not
// promise to keep them.
asm(R"(
    .text
    .globl _TmGuardCall
    .def _TmGuardCall; .scl 2; .type 32; .endef
_TmGuardCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl %ebp
    pushl $0
    pushl 16(%ebp)
    pushl $_TmGuardFrameHandler
    pushl %fs:0
    movl %esp, 12(%esp)
    movl %esp, %fs:0
    subl $4, %esp
    pushl 12(%ebp)
    call *8(%ebp)
    addl $8, %esp
1:
    movl (%esp), %ecx
    movl %ecx, %fs:0
    addl $20, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .globl _TmGuardResume
_TmGuardResume:
    xorl %eax, %eax
    jmp 1b

    .globl _TmGuardUnwindAndResume
    .def _TmGuardUnwindAndResume; .scl 2; .type 32; .endef
_TmGuardUnwindAndResume:
    movl 4(%esp), %eax
    movl 8(%esp), %edx
    pushl $0
    pushl %edx
    pushl $2f
    pushl %eax
    call _RtlUnwind@16
2:
    movl 4(%esp), %eax
    movl 16(%eax), %ebp
    movl 12(%eax), %esp
    jmp _TmGuardResume
)");

extern "C" EXCEPTION_DISPOSITION __cdecl TmGuardFrameHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                              void* dispatch)
{
    if (record->ExceptionFlags & kUnwindFlags)
        return ExceptionContinueSearch;
    GuardRecord* guard = static_cast<GuardRecord*>(frame);
    guard->state->caught = 1;
    SaveException(record, context);
    // Calls the unwind handlers of the records above the guard, unlinks
    // them and continues at TmGuardResume; does not return.
    TmGuardUnwindAndResume(guard, record);
    return ExceptionContinueSearch;
}

#else
#error "the exception guard knows x64 and x86 only"
#endif

bool CallGuarded(GuardedCall call, void* context, LRESULT* result)
{
    GuardState state = {0};
    *result = TmGuardCall(call, context, &state);
    return state.caught != 0;
}

LRESULT RunGuarded(HWND owner, GuardedCall call, void* context)
{
    LRESULT result = 0;
    if (!CallGuarded(call, context, &result))
        return result;
    if (ReportException(IsWindow(owner) ? owner : nullptr) == kReportTerminate)
        ExitProcess(1);  // at once: no settings are written
    return 0;
}
