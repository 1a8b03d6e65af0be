// Polars on the bank export: every column read as text (no schema inference),
// '.' removed and ',' made '.' in the two amounts, a cast to Float64, the frame
// written back as CSV. The thread pool's size comes from POLARS_MAX_THREADS.
// node polars.js INPUT OUTPUT; prints {"seconds": ...}, read to write alone.
const pl = require('nodejs-polars');

const [input, output] = process.argv.slice(2);
const amount = (c) =>
  pl.col(c).str.replaceAll('.', '', true).str.replaceAll(',', '.', true).cast(pl.Float64).alias(c);

const started = process.hrtime.bigint();
const frame = pl.readCSV(input, { sep: ';', inferSchemaLength: 0 });
frame.withColumns(amount('Betrag'), amount('Saldo')).writeCSV(output, { separator: ';' });
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
console.log(JSON.stringify({ seconds }));
