# readr on the bank export: the amounts as col_number() with ',' for decimals
# and '.' for groups, every other column as text, kept as it is (no trimming,
# no NA strings), the frame written back with write_delim.
# Rscript readr.R THREADS INPUT OUTPUT; prints {"seconds": ...}, read and write alone.
args <- commandArgs(trailingOnly = TRUE)
threads <- as.integer(args[1])
suppressPackageStartupMessages(library(readr))

started <- Sys.time()
frame <- read_delim(args[2], delim = ";",
                    locale = locale(decimal_mark = ",", grouping_mark = "."),
                    col_types = cols(.default = col_character(),
                                     Betrag = col_number(), Saldo = col_number()),
                    na = character(), trim_ws = FALSE, num_threads = threads, progress = FALSE)
write_delim(frame, args[3], delim = ";", na = "", num_threads = threads, progress = FALSE)
seconds <- as.numeric(difftime(Sys.time(), started, units = "secs"))
cat(sprintf("{\"seconds\": %.6f}\n", seconds))
