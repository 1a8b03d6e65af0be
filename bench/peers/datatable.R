# data.table on the bank export: fread with every column as text, '.' removed
# and ',' made '.' in the two amounts with gsub, as.numeric, fwrite back.
# Rscript datatable.R THREADS INPUT OUTPUT; prints {"seconds": ...}, read to write alone.
args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(data.table))
setDTthreads(as.integer(args[1]))

started <- Sys.time()
frame <- fread(args[2], sep = ";", colClasses = "character", na.strings = NULL,
               encoding = "UTF-8", showProgress = FALSE)
for (column in c("Betrag", "Saldo")) {
  text <- gsub(",", ".", gsub(".", "", frame[[column]], fixed = TRUE), fixed = TRUE)
  set(frame, j = column, value = as.numeric(text))
}
fwrite(frame, args[3], sep = ";", showProgress = FALSE)
seconds <- as.numeric(difftime(Sys.time(), started, units = "secs"))
cat(sprintf("{\"seconds\": %.6f}\n", seconds))
