/* Leaves libcrypto's start-up call of its CPU-feature probe out of the
 * commands' start code: the probe's cpuid instructions trap in virtual
 * machines, and only the enhanced message header and the password codec
 * use a cipher.  The cipher layer runs the probe on its first use instead
 * (kernel/modules/security/crypto/aes.cpp).  A libcrypto whose probe sits
 * in another member is linked as it is. */
SECTIONS
{
  /DISCARD/ : { *libcrypto.a:libcrypto-lib-x86_64cpuid.o(.init) }
}
INSERT BEFORE .init;
