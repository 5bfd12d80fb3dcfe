// Reads a Parquet file with DuckDB, an independent reader, and prints what it found as JSON:
// the columns' names and types, every row's cells as DuckDB's own text of them (null for a
// null), the row groups with each column chunk's statistics, and the file's key-value metadata.
//   node read_parquet.mjs READERS_FOLDER FILE
import { createRequire } from 'node:module';

const [readers, file] = process.argv.slice(2);
const { DuckDBInstance } = createRequire(readers + '/')('@duckdb/node-api');
const instance = await DuckDBInstance.create(':memory:');
const connection = await instance.connect();
const quoted = "'" + file.replaceAll("'", "''") + "'";
const rows = async (sql) => (await connection.runAndReadAll(sql)).getRowObjectsJS();
const text = (value) => (value === null || value === undefined ? null : String(value));

const columns = (await rows(`DESCRIBE SELECT * FROM read_parquet(${quoted})`)).map((column) => ({
  name: column.column_name,
  type: column.column_type,
}));
const cells = await connection.runAndReadAll(
  `SELECT ${columns.length ? 'COLUMNS(*)::VARCHAR' : '1'} FROM read_parquet(${quoted})`);
const chunks = await rows(
  `SELECT row_group_id, row_group_num_rows, path_in_schema, stats_min_value, stats_max_value,
          stats_null_count, compression, encodings
   FROM parquet_metadata(${quoted}) ORDER BY row_group_id, column_id`);
const metadata = {};
for (const entry of await rows(
  `SELECT decode(key) AS key, decode(value) AS value FROM parquet_kv_metadata(${quoted})`)) {
  metadata[entry.key] = entry.value;
}
const labels = {};
for (const entry of await rows(
  `SELECT path_in_schema, key_value_metadata FROM parquet_metadata(${quoted})
   WHERE row_group_id = 0`)) {
  for (const pair of entry.key_value_metadata ?? []) {
    if (Buffer.from(pair.key).toString() === 'label') {
      labels[entry.path_in_schema] = Buffer.from(pair.value).toString();
    }
  }
}
console.log(JSON.stringify({
  columns,
  rows: cells.getRowsJS().map((row) => row.map(text)),
  chunks: chunks.map((chunk) => Object.fromEntries(
    Object.entries(chunk).map(([key, value]) => [key, text(value)]))),
  metadata,
  labels,
}));
