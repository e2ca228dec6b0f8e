# Debian's hardening flags (what dpkg-buildflags gives with hardening=+all, less PIE, which
# GCC on Debian already makes): checked buffer functions, stack guards, a read-only GOT bound
# at start. Always on, so that the package is built as the tests run; they cost a rebuild once
# and next to nothing at run time. Off under the sanitizers, which check the same things.
if(NOT VELTRANO_SANITIZE AND NOT VELTRANO_FUZZ)
    # The checked functions need the optimiser; a debug build goes without them.
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
