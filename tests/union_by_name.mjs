// Compares a stacked Parquet file with DuckDB's own UNION ALL BY NAME of the parts' Parquet
// copies, as an independent check of stacking by name: the columns of each in order, their row
// counts, and the rows each has that the other lacks (as multisets, every cell as text).
//   node union_by_name.mjs READERS_FOLDER STACKED PART…
import { createRequire } from 'node:module';

const [readers, stacked, ...parts] = process.argv.slice(2);
const { DuckDBInstance } = createRequire(readers + '/')('@duckdb/node-api');
const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
const quoted = (file) => "'" + file.replaceAll("'", "''") + "'";
const run = (sql) => connection.run(sql);
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowObjectsJS();

await run(`CREATE TABLE ours AS SELECT COLUMNS(*)::VARCHAR FROM read_parquet(${quoted(stacked)})`);
await run(`CREATE TABLE theirs AS SELECT COLUMNS(*)::VARCHAR FROM (${parts
  .map((part) => `SELECT * FROM read_parquet(${quoted(part)})`)
  .join(' UNION ALL BY NAME ')})`);
const names = async (table) =>
  (await rows(`DESCRIBE ${table}`)).map((column) => column.column_name).join(',');
const count = async (sql) => Number((await rows(`SELECT count(*) AS n FROM (${sql})`))[0].n);
console.log(`columns ${await names('ours')} | ${await names('theirs')}`);
console.log(`rows ${await count('FROM ours')} | ${await count('FROM theirs')}`);
console.log(`only ours ${await count('FROM ours EXCEPT ALL FROM theirs')}`);
console.log(`only theirs ${await count('FROM theirs EXCEPT ALL FROM ours')}`);
