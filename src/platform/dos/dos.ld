/* TRELUMO.EXE: an MZ header without relocations, the code at CS:0, then the data group
   (read-only data, data, stacks, bss) at DS:0 = SS:0. The header's allocation fields ask
   for exactly the group's uninitialised part, so the rest of memory stays free for the
   far heap (INT 21h AH=48h). */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                           /* "MZ" */
    SHORT(__file_size % 512)                /* bytes in the last page */
    SHORT((__file_size + 511) / 512)        /* pages */
    SHORT(0)                                /* relocations */
    SHORT(2)                                /* header paragraphs */
    SHORT(__extra_paragraphs)               /* minimum allocation */
    SHORT(__extra_paragraphs)               /* maximum allocation */
    SHORT(__data_paragraph)                 /* SS, relative to the image */
    SHORT(__stack_top)                      /* SP */
    SHORT(0)                                /* checksum */
    SHORT(_start)                           /* IP */
    SHORT(0)                                /* CS, relative to the image */
    SHORT(0x1C)                             /* relocation table offset */
    SHORT(0)                                /* overlay */
    LONG(0)
  }

  .text 0 : AT(32)
  {
    *(.text.start)
    *(.text .text.*)
    . = ALIGN(16);
  }
  __text_size = SIZEOF(.text);
  __data_paragraph = __text_size / 16;

  .data 0 : AT(32 + __text_size)
  {
    *(.rodata .rodata.*)
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_size = SIZEOF(.data);
  __file_size = 32 + __text_size + __data_size;

  .stack (NOLOAD) :
  {
    . += 0x6000;
    __stack_top = .;
    . += 0x1000;
    __isr_stack_top = .;
    . = ALIGN(16);
  }

  .bss ADDR(.stack) + SIZEOF(.stack) (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __group_end = .;
  __extra_paragraphs = (__group_end - __data_size) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}

ASSERT(__text_size <= 0x10000, "code is larger than one 64 KiB segment")
ASSERT(__isr_stack_top <= 0x10000, "data and stacks leave the first 64 KiB of the group")
