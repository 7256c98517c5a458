// Start-up of TRELUMO.EXE and the machine-level glue: the CPU checks, flat real mode,
// software-interrupt calls and the entry stubs of the interrupt handlers.
//
// Memory model: code at CS:0, data, stack and bss in one group at DS:0 with SS = DS = ES.
// After start-up DS, ES, FS and GS have 4 GiB limits, so a 32-bit offset from the data
// group's base reaches every byte of the first megabyte (video memory, the DOS heap).
// SS keeps its 16-bit stack size: the stacks lie in the first 64 KiB of the group, so SP
// and ESP agree.

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    // DOS hands over DS = ES = PSP and SS:SP from the header (the data group).
    cld
    movw %ds, %bx
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %bx, psp_segment
    movw %ax, %cs:data_segment

    // A 386 or later: on an 8086 FLAGS bits 12-15 are always set, on a 286 in real mode
    // they are always clear.
    pushf
    popw %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je not_386
    orw $0xF000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    testw $0xF000, %ax
    jz not_386

    // Protected-mode bit already set: a V86 monitor (EMM386, a Windows DOS box) runs us.
    smsw %ax
    testb $1, %al
    jnz in_v86

    // The data group's linear base, and the GDT's.
    movzwl %cs:data_segment, %eax
    shll $4, %eax
    movl %eax, data_base
    movl $0xA0000, %ecx
    subl %eax, %ecx
    movl %ecx, screen_memory
    addl $flat_gdt, %eax
    movl %eax, flat_gdt_pointer + 2

    calll flat_real_mode
    sti
    movzwl %sp, %esp
    xorl %ebp, %ebp

    // Clear bss.
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorl %eax, %eax
    addr32 rep stosb

    // Keep only the image and the group: the rest of memory is the far heap.
    movw psp_segment, %bx
    movw %bx, %es
    movw %cs:data_segment, %ax
    subw %bx, %ax
    movl $__group_end, %ebx
    addl $15, %ebx
    shrl $4, %ebx
    addw %ax, %bx
    movb $0x4A, %ah
    int $0x21
    movw %ds, %ax
    movw %ax, %es

    // Constructors, then the program.
    movl $__init_array_start, %esi
3:  cmpl $__init_array_end, %esi
    jae 4f
    pushl %esi
    calll *(%esi)
    popl %esi
    addl $4, %esi
    jmp 3b
4:  calll dos_main
    movw $0x4C05, %ax
    int $0x21

not_386:
    movw $needs_386, %dx
    jmp refuse
in_v86:
    movw $needs_real_mode, %dx
refuse:
    movb $0x09, %ah
    int $0x21
    movw $0x4C05, %ax
    int $0x21

// Flat real mode: a 4 GiB data descriptor loaded into DS, ES, FS and GS in protected mode,
// then back to real mode, where reloading a segment register keeps the limit. Run at
// start and again after every DOS and BIOS call, since a driver that switches modes itself
// (an XMS move under a disk cache) may leave 64 KiB limits behind. Keeps every register
// and the interrupt flag; DS must be the data group.
    .globl flat_real_mode
flat_real_mode:
    pushfw
    pushl %eax
    pushw %bx
    cli
    lgdtl flat_gdt_pointer
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f
1:  movw $8, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  movw %cs:data_segment, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %fs
    movw %ax, %gs
    popw %bx
    popl %eax
    popfw
    retl

    .globl data_segment
data_segment:
    .word 0

// ---- software interrupts ---------------------------------------------------------------
// void dos_int_NN(dos_registers* r): loads EAX..EDI, DS and ES from *r, runs INT NN and
// stores the registers, DS, ES and the flags back.
//   struct: eax 0, ebx 4, ecx 8, edx 12, esi 16, edi 20, ebp 24, ds 28, es 30, flags 32

    .code16gcc
    .text
.macro INT_CALL num
    .globl dos_int_\num
dos_int_\num:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movl 24(%esp), %ebp
    pushl %ebp
    movl 24(%ebp), %eax
    pushl %eax
    movl 4(%ebp), %ebx
    movl 8(%ebp), %ecx
    movl 12(%ebp), %edx
    movl 16(%ebp), %esi
    movl 20(%ebp), %edi
    movw 30(%ebp), %es
    movw 28(%ebp), %ds
    movl 0(%ebp), %eax
    popl %ebp
    int $0x\num
    pushfw
    pushl %ebp
    movl 6(%esp), %ebp
    movl %eax, 0(%ebp)
    movl %ebx, 4(%ebp)
    movl %ecx, 8(%ebp)
    movl %edx, 12(%ebp)
    movl %esi, 16(%ebp)
    movl %edi, 20(%ebp)
    movw %ds, 28(%ebp)
    movw %es, 30(%ebp)
    popl %eax
    movl %eax, 24(%ebp)
    popw %ax
    movw %ax, 32(%ebp)
    popl %ebp
    popw %es
    popw %ds
    calll flat_real_mode
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    cld
    retl
.endm
    INT_CALL 10
    INT_CALL 15
    INT_CALL 16
    INT_CALL 21
    INT_CALL 2f

// ---- interrupt handlers ----------------------------------------------------------------
// Entry stubs for handlers written in C++: each stub saves the interrupted machine, loads
// our data group, moves to a stack of our own (the interrupted SS may be DOS's or the
// BIOS's, which the compiled code cannot address) and calls dos_handlers[slot].

    .code16
.macro ISR_STUB slot
    .globl dos_isr_\slot
dos_isr_\slot:
    pushw $\slot
    jmp isr_common
.endm
    ISR_STUB 0
    ISR_STUB 1
    ISR_STUB 2
    ISR_STUB 3
    ISR_STUB 4
    ISR_STUB 5
    ISR_STUB 6
    ISR_STUB 7

isr_common:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %sp, %bp
    movzwl 40(%bp), %ebx
    movw %ss, %cx
    movl %esp, %edx
    movw %cs:data_segment, %ax
    movw %ax, %ds
    movw %ax, %es
    calll flat_real_mode
    movl isr_stack_pointer, %esi
    subl $isr_stack_size, isr_stack_pointer
    movw %ax, %ss
    movl %esi, %esp
    pushl %edx
    pushw %cx
    cld
    calll *dos_handlers(,%ebx,4)
    popw %cx
    popl %edx
    addl $isr_stack_size, isr_stack_pointer
    movw %cx, %ss
    movl %edx, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    addw $2, %sp
    iret

// Codes that stand for vectors we do not own (get_vector hands them out): never called.
    .globl dos_vector_tokens
dos_vector_tokens:
    .space 64, 0xCC

// ---- data ---------------------------------------------------------------------------------
    .data
    .balign 8
flat_gdt:
    .quad 0
    .quad 0x008F92000000FFFF      // base 0, limit 4 GiB (pages), data, writable
flat_gdt_pointer:
    .word 15
    .long 0
    .globl screen_memory
screen_memory:                    // video memory at A000:0000 as a program pointer
    .long 0
    .globl psp_segment
psp_segment:
    .word 0
    .balign 4
    .globl data_base
data_base:
    .long 0
    .globl isr_stack_pointer
isr_stack_pointer:
    .long __isr_stack_top
needs_386:
    .ascii "TRELUMO needs a 386 or later.\r\n$"
needs_real_mode:
    .ascii "TRELUMO runs in real mode only: not under EMM386 or in a Windows DOS box.\r\n$"

    .set isr_stack_size, 2048
