/* A library loaded at run time with a small thread-local block of its own: each thread that
   touches it gets the block from the C library's allocator, and the block's address tells
   where it lies in its page. */
static __thread char gBlock[40];

__attribute__((visibility("default"))) void* NxTouchThreadLocalBlock(void) {
  gBlock[0] = 1;
  return gBlock;
}
