/* btparse's name splitter alone (bt_split_list, then bt_split_name on each name) over the
 * NUL-terminated field texts that extract_fields.py writes; prints the median of 21 passes.
 * Build: cc -O2 -o bt_split bt_split.c -lbtparse */
#include <btparse.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int compareTimes(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bt_split FIELDS\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "rb");
  if (!f) return 3;
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* all = malloc(size + 1);
  char* work = malloc(size + 1);
  if (fread(all, 1, size, f) != (size_t)size) return 3;
  fclose(f);
  all[size] = 0;

  bt_initialize();
  enum { passes = 21 };
  double times[passes];
  long names = 0;
  for (int pass = 0; pass < passes; ++pass) {
    /* bt_split_list writes into its text, so every pass starts from a fresh copy. */
    memcpy(work, all, size + 1);
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    names = 0;
    for (char* text = work; text < work + size; text += strlen(text) + 1) {
      bt_stringlist* list = bt_split_list(text, "and", "fields", 1, "name");
      if (!list) continue;
      for (int k = 0; k < list->num_items; ++k) {
        if (!list->items[k]) continue;
        bt_name* name = bt_split_name(list->items[k], "fields", 1, k);
        if (name) {
          ++names;
          bt_free_name(name);
        }
      }
      bt_free_list(list);
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    times[pass] = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) * 1e-9;
  }
  qsort(times, passes, sizeof times[0], compareTimes);
  printf("{\"names\": %ld, \"seconds\": %.6f}\n", names, times[passes / 2]);
  return 0;
}
