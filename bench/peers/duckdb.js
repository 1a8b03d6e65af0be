// DuckDB on the bank export: every cell read as text, the two amounts cleaned
// with replace() and cast to DOUBLE, the table copied back to CSV.
// node duckdb.js THREADS INPUT OUTPUT; prints {"seconds": ...}, the query alone.
const { DuckDBInstance } = require('@duckdb/node-api');

const [threads, input, output] = process.argv.slice(2);
const amount = (c) => `CAST(replace(replace(${c}, '.', ''), ',', '.') AS DOUBLE) AS ${c}`;

(async () => {
  const instance = await DuckDBInstance.create(':memory:', { threads });
  const connection = await instance.connect();
  const started = process.hrtime.bigint();
  await connection.run(
    `COPY (SELECT Buchungstag, Valuta, Verwendungszweck, ${amount('Betrag')}, ${amount('Saldo')}
           FROM read_csv('${input}', delim = ';', header = true, all_varchar = true))
     TO '${output}' (HEADER, DELIMITER ';')`);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  console.log(JSON.stringify({ seconds }));
})().catch((e) => { console.error(String(e)); process.exit(1); });
