/* The payload bundle (rcc's binary form), taken in whole at assembly. */
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global telvar_carga\n"
        ".type telvar_carga, @object\n"
        "telvar_carga:\n"
        ".incbin \"" TELVAR_CARGA "\"\n"
        ".previous\n");
