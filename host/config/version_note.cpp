// The version values a Windows build carries as its version resource, kept here as an ELF note
// (readelf -n) that the running program never reads.
__asm__(
    ".pushsection .note.velmora.version,\"a\",@note\n"
    ".balign 4\n"
    ".long 8\n"        // owner name size, with its terminator
    ".long 2f - 1f\n"  // description size
    ".long 1\n"        // note type
    ".asciz \"Velmora\"\n"
    "1: .ascii \"ProductName=Velmora\\0FileDescription=Velmora\\0\"\n"
    ".ascii \"CompanyName=Velmora Salon Software\\0FileVersion=1.0.3\\0ProductVersion=1.0.3\\0\"\n"
    "2: .balign 4\n"
    ".popsection\n");
